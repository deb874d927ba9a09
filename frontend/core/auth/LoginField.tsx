import type { InputHTMLAttributes, ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';

interface LoginFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  icon: LucideIcon;
  trailing?: ReactNode;
}

/** One field of the sign-in card: a leading icon inside an "input-field". */
export function LoginField({ icon: Icon, trailing, ...input }: LoginFieldProps) {
  return (
    <div className="relative">
      <Icon
        size={16}
        className="pointer-events-none absolute left-4 top-1/2 -translate-y-1/2 text-slate-400 dark:text-slate-500"
      />
      <input {...input} className="input-field pl-11 pr-11" />
      {trailing && <div className="absolute right-3 top-1/2 -translate-y-1/2">{trailing}</div>}
    </div>
  );
}
