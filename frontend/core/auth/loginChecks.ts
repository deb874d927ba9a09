export type LoginMode = 'login' | 'register';

export interface LoginFields {
  email: string;
  password: string;
  name: string;
}

/**
 * The form's own checks, run after the browser view's validation has passed.
 * Returns the text to show, or null when the form may be sent.
 */
export function checkLoginForm(mode: LoginMode, fields: LoginFields): string | null {
  const email = fields.email.trim();
  if (!email || !email.includes('@')) return '请输入有效的邮箱地址';
  if (fields.password.length < 6) return '密码至少需要 6 位';
  if (mode === 'register' && !fields.name.trim()) return '请输入您的姓名/昵称';
  return null;
}
