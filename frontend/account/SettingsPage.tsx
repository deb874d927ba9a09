import { MessageSquareText, Store, UserRound, UsersRound } from 'lucide-react';
import { useAppStore } from '../core/state/appStore';
import { GlassCard } from '../core/ui/GlassCard';
import { PageHeader } from '../core/ui/PageHeader';
import { AppearanceCard } from './AppearanceCard';
import { LayoutCard } from './LayoutCard';
import { SettingsLink } from './SettingsLink';
import { SyncCard } from './SyncCard';
import { UpdateCard } from './UpdateCard';

export function SettingsPage() {
  const navigateTo = useAppStore((s) => s.navigateTo);
  return (
    <div className="page-container">
      <PageHeader title="系统设置" subtitle="SETTINGS" />
      <div className="mx-auto grid max-w-5xl grid-cols-1 gap-5 xl:grid-cols-2">
        <div className="flex flex-col gap-5">
          <GlassCard padding="md">
            <h2 className="section-title mb-2 px-1">账户与店铺</h2>
            <SettingsLink icon={UserRound} label="个人资料" hint="姓名、电话与头像" onClick={() => navigateTo('user-profile')} />
            <SettingsLink icon={Store} label="店铺信息" hint="店名、地址与所在地区" onClick={() => navigateTo('shop-info')} />
            <SettingsLink icon={UsersRound} label="员工管理" hint="店员与角色" onClick={() => navigateTo('staff')} />
            <SettingsLink icon={MessageSquareText} label="意见反馈" hint="告诉我们您的建议" onClick={() => navigateTo('feedback')} />
          </GlassCard>
          <SyncCard />
          <UpdateCard />
        </div>
        <div className="flex flex-col gap-5">
          <AppearanceCard />
          <LayoutCard />
        </div>
      </div>
    </div>
  );
}
