import { useState, type FormEvent } from 'react';
import { Briefcase, LogOut, Mail, Phone, Store, UserRound, UsersRound } from 'lucide-react';
import { apiClient, getImageUrl } from '../core/api/client';
import type { User } from '../core/api/types';
import { useAuth } from '../core/auth/AuthContext';
import { useAppStore } from '../core/state/appStore';
import { GlassCard } from '../core/ui/GlassCard';
import { PageHeader } from '../core/ui/PageHeader';
import { toast } from '../core/ui/toast';
import { failureToast } from '../core/format/failure';
import { SettingsLink } from './SettingsLink';

const ROLE_LABELS: Record<string, string> = { owner: '店主', admin: '管理员', staff: '店员', delivery: '配送员' };

interface ProfileDraft {
  name: string;
  real_name: string;
  business_name: string;
  phone: string;
  position: string;
}

const draftOf = (user: User | null): ProfileDraft => ({
  name: user?.name ?? '',
  real_name: user?.real_name ?? '',
  business_name: user?.business_name ?? '',
  phone: user?.phone ?? '',
  position: user?.position ?? '',
});

const FIELDS: { key: keyof ProfileDraft; label: string; icon: typeof Phone; type?: string }[] = [
  { key: 'name', label: '昵称', icon: UserRound },
  { key: 'real_name', label: '真实姓名', icon: UserRound },
  { key: 'phone', label: '手机号码', icon: Phone, type: 'tel' },
  { key: 'business_name', label: '商铺名称', icon: Store },
  { key: 'position', label: '职位', icon: Briefcase },
];

export function UserProfilePage() {
  const { user, logout, refreshUser } = useAuth();
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [draft, setDraft] = useState(() => draftOf(user));
  const [saving, setSaving] = useState(false);
  const picture = getImageUrl(user?.avatar_url);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    setSaving(true);
    try {
      await apiClient.updateProfile({ ...draft, avatar_url: user?.avatar_url });
      await refreshUser();
      toast('资料已保存', 'success');
    } catch (error) {
      toast(failureToast('保存', error), 'error');
    } finally {
      setSaving(false);
    }
  };

  const signOut = () => {
    if (window.confirm('确定退出登录？')) void logout();
  };

  return (
    <div className="page-container">
      <PageHeader title="个人资料" subtitle="MY PROFILE" />
      <div className="mx-auto grid max-w-5xl grid-cols-1 gap-5 lg:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
        <div className="flex flex-col gap-5">
          <GlassCard padding="lg" className="flex flex-col items-center text-center">
            <div
              style={{ background: 'linear-gradient(135deg, #60a5fa, #818cf8)' }}
              className="flex h-20 w-20 items-center justify-center overflow-hidden rounded-3xl text-3xl font-bold text-white shadow-lg"
            >
              {picture ? <img src={picture} alt="" className="h-full w-full object-cover" /> : user?.name?.charAt(0) || user?.phone?.charAt(0) || '用'}
            </div>
            <p className="mt-4 text-xl font-extrabold text-slate-900 dark:text-white">{user?.name || '商户'}</p>
            <p className="mt-1 flex items-center gap-1.5 text-sm text-slate-500 dark:text-slate-400">
              <Mail size={13} />
              {user?.email || '—'}
            </p>
            {user?.role && <span className="badge badge-teal mt-3">{ROLE_LABELS[user.role] ?? user.role}</span>}
            <button type="button" className="btn-danger mt-6 w-full" onClick={signOut}>
              <LogOut size={15} />
              退出登录
            </button>
          </GlassCard>
          <GlassCard padding="md">
            <SettingsLink icon={Store} label="店铺信息" hint="查看并编辑店铺资料" onClick={() => navigateTo('shop-info')} />
            <SettingsLink icon={UsersRound} label="员工管理" hint="店员与角色" onClick={() => navigateTo('staff')} />
          </GlassCard>
        </div>
        <GlassCard padding="lg">
          <form onSubmit={save} className="flex flex-col gap-4">
            <h2 className="section-title">基本信息</h2>
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
              {FIELDS.map(({ key, label, icon: Icon, type }) => (
                <label key={key} className="block">
                  <span className="label-tag mb-2 flex items-center gap-1.5">
                    <Icon size={12} />
                    {label}
                  </span>
                  <input
                    className="input-field"
                    type={type ?? 'text'}
                    value={draft[key]}
                    onChange={(e) => setDraft({ ...draft, [key]: e.target.value })}
                  />
                </label>
              ))}
            </div>
            <div className="flex justify-end">
              <button type="submit" className="btn-primary" disabled={saving}>
                {saving ? '保存中...' : '保存资料'}
              </button>
            </div>
          </form>
        </GlassCard>
      </div>
    </div>
  );
}
