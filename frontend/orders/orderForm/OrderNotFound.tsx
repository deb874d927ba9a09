import { SearchX } from 'lucide-react';
import { navigateTo } from '../../core/state/appStore';
import { EmptyState } from '../../core/ui/EmptyState';
import { GlassCard } from '../../core/ui/GlassCard';
import { PageHeader } from '../../core/ui/PageHeader';

/** The edited order is not in the order list (deleted, or not loaded): nothing to edit, and nothing to create instead. */
export function OrderNotFound() {
  return (
    <div className="page-container">
      <PageHeader title="编辑订单" subtitle="EDIT ORDER" onBack={() => navigateTo('orders')} />
      <GlassCard padding="lg">
        <EmptyState
          icon={SearchX}
          title="订单不存在"
          action={
            <button type="button" className="btn-primary" onClick={() => navigateTo('orders')}>
              返回订单列表
            </button>
          }
        />
      </GlassCard>
    </div>
  );
}
