import { UserX } from 'lucide-react';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';
import { PageHeader } from '../core/ui/PageHeader';

export function CustomerNotFound({ onBack }: { onBack: () => void }) {
  return (
    <div className="page-container">
      <PageHeader title="客户" subtitle="CUSTOMER" onBack={onBack} />
      <GlassCard padding="lg">
        <EmptyState
          icon={UserX}
          title="客户不存在"
          action={
            <button type="button" className="btn-primary mt-2" onClick={onBack}>
              返回客户列表
            </button>
          }
        />
      </GlassCard>
    </div>
  );
}
