import clsx from 'clsx';
import { LogOut } from 'lucide-react';
import { getImageUrl } from '../api/client';
import type { User } from '../api/types';

interface UserCardProps {
  user: User | null;
  iconOnly: boolean;
  isDark: boolean;
  onOpenProfile: () => void;
  onLogout: () => void;
}

export function avatarLetter(user: User | null): string {
  return user?.name?.charAt(0) || user?.phone?.charAt(0) || '用';
}

const AVATAR_GRADIENT = { background: 'linear-gradient(135deg, #60a5fa, #818cf8)' } as const;

export function UserCard({ user, iconOnly, isDark, onOpenProfile, onLogout }: UserCardProps) {
  const name = user?.name || '商户';
  const phone = user?.phone || '';
  const picture = user?.avatar_url ? getImageUrl(user.avatar_url) : '';
  const avatar = (
    <button
      type="button"
      onClick={onOpenProfile}
      title={iconOnly ? (phone ? `${name} · ${phone}` : name) : undefined}
      aria-label="个人资料"
      style={AVATAR_GRADIENT}
      className="flex h-10 w-10 shrink-0 items-center justify-center overflow-hidden rounded-2xl text-sm font-bold text-white shadow-md transition-transform hover:scale-105"
    >
      {picture ? <img src={picture} alt="" className="h-full w-full object-cover" /> : avatarLetter(user)}
    </button>
  );
  if (iconOnly) return <div className="flex justify-center">{avatar}</div>;
  return (
    <div className={clsx('flex items-center gap-2 rounded-2xl p-1.5', isDark ? 'bg-white/5' : 'bg-slate-50')}>
      {avatar}
      <div className="min-w-0 flex-1">
        <p className={clsx('truncate text-sm font-bold', isDark ? 'text-white' : 'text-slate-800')}>{name}</p>
        <p className={clsx('truncate text-[11px]', isDark ? 'text-white/50' : 'text-slate-400')}>
          {phone || '未登录'}
        </p>
      </div>
      <button
        type="button"
        onClick={onLogout}
        title="退出登录"
        aria-label="退出登录"
        className={clsx(
          'shrink-0 rounded-xl p-1.5 transition-colors',
          isDark ? 'text-white/60 hover:bg-white/10 hover:text-white' : 'text-slate-400 hover:bg-red-50 hover:text-red-500',
        )}
      >
        <LogOut size={16} />
      </button>
    </div>
  );
}
