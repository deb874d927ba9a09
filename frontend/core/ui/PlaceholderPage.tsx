import type { LucideIcon } from 'lucide-react';
import { GlassCard } from './GlassCard';
import { PageHeader } from './PageHeader';
import { EmptyState } from './EmptyState';

interface PlaceholderPageProps {
  title: string;
  subtitle: string;
  icon: LucideIcon;
  onBack?: () => void;
}

/** A titled page whose body is still being built. */
export function PlaceholderPage({ title, subtitle, icon, onBack }: PlaceholderPageProps) {
  return (
    <div className="page-container">
      <PageHeader title={title} subtitle={subtitle} onBack={onBack} />
      <GlassCard padding="lg">
        <EmptyState icon={icon} title="功能建设中" hint="该页面即将上线，敬请期待。" />
      </GlassCard>
    </div>
  );
}
