import { Package } from 'lucide-react';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';

/** What a product page shows for an id that no listed product has. */
export function ProductNotFound({ backLabel, onBack }: { backLabel: string; onBack: () => void }) {
  return (
    <div className="page-container">
      <GlassCard padding="lg">
        <EmptyState
          icon={Package}
          title="商品不存在"
          action={
            <button type="button" className="btn-secondary" onClick={onBack}>
              {backLabel}
            </button>
          }
        />
      </GlassCard>
    </div>
  );
}
