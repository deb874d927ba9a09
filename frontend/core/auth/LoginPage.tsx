import { useState, type FormEvent } from 'react';
import clsx from 'clsx';
import { Eye, EyeOff, Lock, Mail, MessageCircle, Phone, Store, User } from 'lucide-react';
import { useAuth } from './AuthContext';
import { LoginField } from './LoginField';
import { checkLoginForm, type LoginMode } from './loginChecks';

const TABS: { mode: LoginMode; label: string }[] = [
  { mode: 'login', label: '登录' },
  { mode: 'register', label: '注册' },
];

export function LoginPage() {
  const { login, register, loading, error } = useAuth();
  const [mode, setMode] = useState<LoginMode>('login');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [name, setName] = useState('');
  const [shopName, setShopName] = useState('');
  const [phone, setPhone] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [formError, setFormError] = useState('');
  const [showWechatHint, setShowWechatHint] = useState(false);

  const switchMode = (next: LoginMode) => {
    setMode(next);
    setFormError('');
  };

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    setFormError('');
    const problem = checkLoginForm(mode, { email, password, name });
    if (problem) {
      setFormError(problem);
      return;
    }
    setSubmitting(true);
    try {
      if (mode === 'register') await register(email, password, name, shopName || undefined, phone || undefined);
      else await login(email, password);
    } catch (e) {
      setFormError((e instanceof Error && e.message) || '操作失败');
    } finally {
      setSubmitting(false);
    }
  };

  const message = formError || error;
  const submitLabel = submitting ? '处理中...' : mode === 'login' ? '邮箱登录' : '立即注册';

  return (
    <div className="relative h-full w-full overflow-y-auto bg-gradient-to-br from-teal-50 via-white to-slate-100 dark:from-slate-950 dark:via-slate-900 dark:to-teal-950">
      {/* The glow reaches past the corner; its own clipping layer keeps it from widening the page. */}
      <div className="pointer-events-none absolute inset-0 overflow-hidden">
        <div className="absolute -right-32 -top-32 h-96 w-96 rounded-full bg-amber-300/20 blur-3xl" />
      </div>
      <div className="relative mx-auto flex min-h-full w-full max-w-sm flex-col justify-center px-4 py-10">
        <div className="mb-8 flex flex-col items-center text-center">
          <img src="/logo.png" alt="Sorv" className="h-24 w-24 rounded-3xl shadow-xl shadow-teal-500/20" />
          <h1 className="mt-5 text-2xl font-extrabold uppercase tracking-[0.2em] text-slate-900 dark:text-white">
            Sorv农资商户
          </h1>
          <p className="mt-2 text-[10px] font-bold uppercase tracking-[0.3em] text-teal-600 dark:text-teal-400">
            AGRICULTURAL MERCHANT PLATFORM
          </p>
        </div>

        <form className="glass-card space-y-4 p-6" onSubmit={submit}>
          <div className="grid grid-cols-2 gap-1 rounded-2xl bg-slate-100 p-1 dark:bg-slate-800/60" role="tablist">
            {TABS.map((tab) => (
              <button
                key={tab.mode}
                type="button"
                role="tab"
                aria-selected={mode === tab.mode}
                onClick={() => switchMode(tab.mode)}
                className={clsx(
                  'rounded-xl py-2 text-sm font-bold transition-all',
                  mode === tab.mode
                    ? 'bg-teal-500 text-white shadow-[0_0_20px_var(--brand-glow)]'
                    : 'text-slate-500 hover:text-slate-800 dark:text-slate-400 dark:hover:text-white',
                )}
              >
                {tab.label}
              </button>
            ))}
          </div>

          {mode === 'register' && (
            <>
              <LoginField icon={User} type="text" placeholder="姓名 / 昵称 *" required value={name}
                onChange={(e) => setName(e.target.value)} autoComplete="name" />
              <LoginField icon={Store} type="text" placeholder="商铺名称（选填）" value={shopName}
                onChange={(e) => setShopName(e.target.value)} autoComplete="organization" />
              <LoginField icon={Phone} type="tel" placeholder="手机号码（选填）" value={phone}
                onChange={(e) => setPhone(e.target.value)} autoComplete="tel" />
            </>
          )}
          <LoginField icon={Mail} type="email" placeholder="邮箱地址" required value={email}
            onChange={(e) => setEmail(e.target.value)} autoComplete="email" />
          <LoginField
            icon={Lock}
            type={showPassword ? 'text' : 'password'}
            placeholder="密码（至少 6 位）"
            required
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
            trailing={
              <button
                type="button"
                aria-label={showPassword ? '隐藏密码' : '显示密码'}
                onClick={() => setShowPassword((v) => !v)}
                className="rounded-lg p-1 text-slate-400 transition-colors hover:text-teal-600"
              >
                {showPassword ? <EyeOff size={16} /> : <Eye size={16} />}
              </button>
            }
          />

          {message && (
            <div role="alert" className="rounded-2xl border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-600 dark:border-red-900/60 dark:bg-red-950/40 dark:text-red-300">
              {message}
            </div>
          )}

          <button type="submit" className="btn-primary w-full" disabled={submitting || loading}>
            {submitLabel}
          </button>
        </form>

        <div className="my-6 flex items-center gap-3">
          <div className="h-px flex-1 bg-slate-200 dark:bg-slate-700" />
          <span className="text-[10px] font-bold tracking-[0.3em] text-slate-400">OR</span>
          <div className="h-px flex-1 bg-slate-200 dark:bg-slate-700" />
        </div>

        <button
          type="button"
          onClick={() => setShowWechatHint((v) => !v)}
          className="flex w-full items-center justify-center gap-2 rounded-2xl border border-slate-200 bg-white/80 py-3 text-sm font-bold text-slate-700 transition-colors hover:bg-white dark:border-slate-700 dark:bg-slate-800/60 dark:text-slate-200 dark:hover:bg-slate-800"
        >
          <MessageCircle size={18} className="text-green-500" />
          微信登录
        </button>
        {showWechatHint && (
          <div className="mt-3 animate-fade-in rounded-2xl border border-green-200 bg-green-50 px-4 py-3 text-sm leading-relaxed text-green-700 dark:border-green-900/60 dark:bg-green-950/40 dark:text-green-300">
            微信登录请在<b>安卓端 APP</b> 使用。
            <br />
            PC 端请使用邮箱登录，或先在手机端注册后绑定微信。
          </div>
        )}

        <p className="mt-8 text-center text-xs text-slate-400 dark:text-slate-500">
          Sorv农资商户平台 · 专业农资管理系统
        </p>
      </div>
    </div>
  );
}
