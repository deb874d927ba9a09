import { memo } from 'react';
import clsx from 'clsx';
import { ChevronRight, Phone } from 'lucide-react';
import type { Customer } from '../core/api/types';
import { formatMoney } from '../core/format/money';
import { useOrdersOfCustomer } from '../core/state/selectors';
import { CustomerAvatar } from './CustomerAvatar';
import { customerFinances } from './customerFields';

/** Every row of the customer list is this tall; the windowed list places rows by it. */
export const ROW_HEIGHT = 76;

interface CustomerRowProps {
  customer: Customer;
  onOpen: () => void;
}

// Memoised on the customer record, so a keystroke in the search draws only the rows that come into sight.
export const CustomerRow = memo(
  function CustomerRow({ customer: c, onOpen }: CustomerRowProps) {
    const f = customerFinances(useOrdersOfCustomer(c.id));
    return (
      <div className="item-row h-[74px]" role="button" tabIndex={0} onClick={onOpen}
        onKeyDown={(e) => e.key === 'Enter' && onOpen()}>
        <CustomerAvatar customer={c} />
        <div className="min-w-0 flex-1">
          <p className="flex items-center gap-2 truncate text-sm font-bold text-slate-800 dark:text-slate-100">
            {c.name}
            {c.region && <span className="badge badge-teal">{c.region}</span>}
          </p>
          <p className="mt-0.5 flex items-center gap-1 truncate text-xs text-slate-400">
            <Phone size={11} />
            {c.phone || '未留电话'}
            {c.address && <span className="truncate"> · {c.address}</span>}
          </p>
        </div>
        <div className="hidden shrink-0 text-right sm:block">
          <p className="text-xs text-slate-400">{f.orderCount} 笔订单</p>
          <p className={clsx('text-sm font-bold', f.outstanding > 0 ? 'text-orange-500' : 'text-slate-500')}>
            {f.outstanding > 0 ? `待收 ${formatMoney(f.outstanding)}` : '已结清'}
          </p>
        </div>
        <ChevronRight size={16} className="shrink-0 text-slate-300" />
      </div>
    );
  },
  (a, b) => a.customer === b.customer,
);
