// Placeholder entry; replaced by the start-up.
int main() { return 0; }
