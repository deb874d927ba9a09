import type { LucideIcon } from 'lucide-react';
import { EmptyState } from './EmptyState';
import { GlassCard } from './GlassCard';
import { PageHeader } from './PageHeader';

interface MissingRecordProps {
  title: string;
  subtitle: string;
  icon: LucideIcon;
  /** What is missing, e.g. "订单不存在". */
  message: string;
  /** The button's label; it and the back arrow both call `onBack`. */
  backLabel: string;
  onBack: () => void;
}

/** The face of a detail page whose record is not there. */
export function MissingRecord({ title, subtitle, icon, message, backLabel, onBack }: MissingRecordProps) {
  return (
    <div className="page-container">
      <PageHeader title={title} subtitle={subtitle} onBack={onBack} />
      <GlassCard padding="lg">
        <EmptyState icon={icon} title={message}
          action={<button type="button" className="btn-primary mt-2" onClick={onBack}>{backLabel}</button>} />
      </GlassCard>
    </div>
  );
}
