import { FileX } from 'lucide-react';
import { EmptyState } from '../../core/ui/EmptyState';
import { GlassCard } from '../../core/ui/GlassCard';
import { PageHeader } from '../../core/ui/PageHeader';

export function OrderMissing({ onBack }: { onBack: () => void }) {
  return (
    <div className="page-container">
      <PageHeader title="订单详情" subtitle="ORDER DETAIL" onBack={onBack} />
      <GlassCard padding="lg">
        <EmptyState icon={FileX} title="订单不存在"
          action={<button type="button" className="btn-primary mt-2" onClick={onBack}>返回订单列表</button>} />
      </GlassCard>
    </div>
  );
}
