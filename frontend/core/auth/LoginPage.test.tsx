import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { AuthContext, type AuthContextValue } from './AuthContext';
import { checkLoginForm } from './loginChecks';
import { LoginPage } from './LoginPage';

afterEach(cleanup);

function renderLogin(overrides: Partial<AuthContextValue> = {}) {
  const auth: AuthContextValue = {
    user: null,
    isAuthenticated: false,
    loading: false,
    error: null,
    expiredUserKey: null,
    login: vi.fn().mockResolvedValue(undefined),
    register: vi.fn().mockResolvedValue(undefined),
    logout: vi.fn(),
    refreshUser: vi.fn(),
    ...overrides,
  };
  const view = render(
    <AuthContext.Provider value={auth}>
      <LoginPage />
    </AuthContext.Provider>,
  );
  const rerender = (next: Partial<AuthContextValue>) =>
    view.rerender(
      <AuthContext.Provider value={{ ...auth, ...next }}>
        <LoginPage />
      </AuthContext.Provider>,
    );
  return { auth, rerender };
}

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });

// Submitting the form directly skips the browser view's own validation, so
// these cases reach the page's own checks.
const submit = async () => {
  await act(async () => {
    fireEvent.submit(document.querySelector('form')!);
  });
};
const alertText = () => screen.queryByRole('alert')?.textContent ?? null;

describe('checkLoginForm', () => {
  it.each([
    ['login', { email: '  ', password: 'secret', name: '' }, '请输入有效的邮箱地址'],
    ['login', { email: 'abc', password: 'secret', name: '' }, '请输入有效的邮箱地址'],
    ['login', { email: 'a@b.c', password: '12345', name: '' }, '密码至少需要 6 位'],
    ['login', { email: 'a@b.c', password: '      ', name: '' }, null],
    ['login', { email: 'a@b.c', password: '123456', name: '' }, null],
    ['register', { email: 'a@b.c', password: '123456', name: '   ' }, '请输入您的姓名/昵称'],
    ['register', { email: 'a@b.c', password: '123456', name: '李' }, null],
  ] as const)('%s %j gives %s', (mode, fields, text) => {
    expect(checkLoginForm(mode, fields)).toBe(text);
  });
});

describe('LoginPage', () => {
  it('stops a 5-character password before calling sign-in', async () => {
    const { auth } = renderLogin();
    type('邮箱地址', 'owner@sorv.test');
    type('密码（至少 6 位）', '12345');
    await submit();
    expect(alertText()).toBe('密码至少需要 6 位');
    expect(auth.login).not.toHaveBeenCalled();
  });

  it('passes a password of six spaces as typed', async () => {
    const { auth } = renderLogin();
    type('邮箱地址', 'owner@sorv.test');
    type('密码（至少 6 位）', '      ');
    await submit();
    expect(auth.login).toHaveBeenCalledWith('owner@sorv.test', '      ');
  });

  it('requires a name in registration and leaves an empty shop name and phone absent', async () => {
    const { auth } = renderLogin();
    fireEvent.click(screen.getByRole('tab', { name: '注册' }));
    type('邮箱地址', 'new@sorv.test');
    type('密码（至少 6 位）', 'secret1');
    type('姓名 / 昵称 *', '   ');
    await submit();
    expect(alertText()).toBe('请输入您的姓名/昵称');
    type('姓名 / 昵称 *', '王老板');
    await submit();
    expect(auth.register).toHaveBeenCalledWith('new@sorv.test', 'secret1', '王老板', undefined, undefined);
  });

  it('marks the fields the browser view validates', () => {
    renderLogin();
    fireEvent.click(screen.getByRole('tab', { name: '注册' }));
    expect(screen.getByPlaceholderText('邮箱地址')).toHaveProperty('type', 'email');
    expect(screen.getByPlaceholderText('邮箱地址')).toHaveProperty('required', true);
    expect(screen.getByPlaceholderText('密码（至少 6 位）')).toHaveProperty('required', true);
    expect(screen.getByPlaceholderText('姓名 / 昵称 *')).toHaveProperty('required', true);
    expect(screen.getByPlaceholderText('商铺名称（选填）')).toHaveProperty('required', false);
    expect(screen.getByPlaceholderText('密码（至少 6 位）').getAttribute('autocomplete')).toBe('new-password');
  });

  it('shows the rejection message, or "操作失败" when it has none', async () => {
    const login = vi.fn().mockRejectedValueOnce(new Error('密码错误')).mockRejectedValueOnce(new Error(''));
    renderLogin({ login });
    type('邮箱地址', 'owner@sorv.test');
    type('密码（至少 6 位）', 'wrong-pass');
    await submit();
    expect(alertText()).toBe('密码错误');
    await submit();
    expect(alertText()).toBe('操作失败');
  });

  it('labels and disables the button while a submission runs', async () => {
    let finish!: () => void;
    const login = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    renderLogin({ login });
    type('邮箱地址', 'owner@sorv.test');
    type('密码（至少 6 位）', 'sorv1234');
    await submit();
    const button = screen.getByRole('button', { name: '处理中...' });
    expect(button).toHaveProperty('disabled', true);
    await act(async () => finish());
    expect(screen.getByRole('button', { name: '邮箱登录' })).toHaveProperty('disabled', false);
  });

  it('disables the button while the start-up check runs', () => {
    renderLogin({ loading: true });
    expect(screen.getByRole('button', { name: '邮箱登录' })).toHaveProperty('disabled', true);
  });

  it('a tab switch clears the form’s own error but keeps the provider’s, and keeps typed values', async () => {
    const { rerender } = renderLogin();
    type('邮箱地址', 'owner@sorv.test');
    type('密码（至少 6 位）', '123');
    await submit();
    expect(alertText()).toBe('密码至少需要 6 位');
    fireEvent.click(screen.getByRole('tab', { name: '注册' }));
    expect(alertText()).toBeNull();
    expect(screen.getByPlaceholderText('邮箱地址')).toHaveProperty('value', 'owner@sorv.test');

    rerender({ error: '账号或密码错误' });
    expect(alertText()).toBe('账号或密码错误');
    fireEvent.click(screen.getByRole('tab', { name: '登录' }));
    expect(alertText()).toBe('账号或密码错误');
  });

  it('toggles the WeChat hint and starts no sign-in', () => {
    const { auth } = renderLogin();
    const wechat = screen.getByRole('button', { name: '微信登录' });
    fireEvent.click(wechat);
    expect(screen.getByText(/PC 端请使用邮箱登录/)).toBeTruthy();
    fireEvent.click(wechat);
    expect(screen.queryByText(/PC 端请使用邮箱登录/)).toBeNull();
    expect(auth.login).not.toHaveBeenCalled();
  });

  it('shows or hides the password without submitting', () => {
    const { auth } = renderLogin();
    const field = screen.getByPlaceholderText('密码（至少 6 位）');
    fireEvent.click(screen.getByRole('button', { name: '显示密码' }));
    expect(field).toHaveProperty('type', 'text');
    fireEvent.click(screen.getByRole('button', { name: '隐藏密码' }));
    expect(field).toHaveProperty('type', 'password');
    expect(auth.login).not.toHaveBeenCalled();
  });
});
