import { memo } from 'react';
import { UserPlus } from 'lucide-react';
import type { Customer } from '../../core/api/types';

interface CustomerChoiceProps {
  customers: readonly Customer[];
  customerId: string;
  onChange: (customerId: string) => void;
  onNewCustomer: () => void;
}

// Memoised: with thousands of customers the choice is the dearest part of the form to draw.
export const CustomerChoice = memo(function CustomerChoice({ customers, customerId, onChange, onNewCustomer }: CustomerChoiceProps) {
  return (
    <section>
      <div className="mb-2 flex items-center justify-between">
        <h2 className="section-title text-sm">客户信息</h2>
        <button type="button" className="btn-ghost flex items-center gap-1 px-2 py-1 text-xs" onClick={onNewCustomer}>
          <UserPlus size={14} />
          新增客户
        </button>
      </div>
      <select
        aria-label="客户"
        className="input-field"
        value={customerId}
        onChange={(e) => onChange(e.target.value)}
      >
        <option value="">-- 请选择客户 --</option>
        {customers.map((c) => (
          <option key={c.id} value={c.id}>
            {c.phone ? `${c.name} (${c.phone})` : c.name}
          </option>
        ))}
      </select>
    </section>
  );
});
