// What a failed user action says. Errors travel as thrown values whose
// message is meant for the user; a failed bridge call rejects with its error
// text itself, and a few callers throw plain objects.

/** The message of a thrown value: an error's message, a text as it is, anything else as its JSON text. */
export function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  if (error !== null && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  try {
    const text = JSON.stringify(error);
    if (text !== undefined) return text;
  } catch {
    // A cyclic object or a BigInt has no JSON text; its own text form still says something.
  }
  return String(error);
}

/** The toast text of a failed action: the action's word, "失败：" and the message, e.g. "保存失败：网络错误". */
export function failureToast(action: string, error: unknown): string {
  return `${action}失败：${failureText(error)}`;
}
