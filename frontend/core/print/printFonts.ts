// The fonts of everything the shop prints. A printed PDF is searched and
// copied through its text layer, and the print path can only rebuild that text
// from the font: for every glyph drawn it takes the lowest code point that the
// font's character map sends to that glyph. Noto Sans CJK sends the Kangxi
// radicals (U+2F00 on) and the CJK radical supplement (U+2E80 on) to the very
// glyphs of the ideographs they look like, so 户, 玉 and 日 read back as ⼾, ⽟
// and ⽇. WenQuanYi Micro Hei has no such radicals, and reads back as printed;
// it comes before Noto Sans CJK wherever both are installed.
export const PRINT_FONT_FAMILY = '"PingFang SC", "Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif';
