import clsx from 'clsx';
import { Receipt, Wallet, type LucideIcon } from 'lucide-react';
import { formatWholeMoney } from '../../core/format/money';
import type { OrderFigures } from './shownOrders';

interface FigurePanelProps {
  icon: LucideIcon;
  label: string;
  value: number;
  /** Text and icon colours; the panel's own when none. */
  tone?: { text: string; icon: string };
}

const PLAIN_TONE = {
  text: 'text-slate-800 dark:text-slate-100',
  icon: 'bg-teal-50 text-teal-600 dark:bg-teal-900/30 dark:text-teal-300',
};

function FigurePanel({ icon: Icon, label, value, tone = PLAIN_TONE }: FigurePanelProps) {
  return (
    <div className="glass-card flex items-center gap-4 p-5">
      <div className={clsx('flex h-11 w-11 items-center justify-center rounded-2xl', tone.icon)}>
        <Icon size={20} />
      </div>
      <div>
        <p className="label-tag">{label}</p>
        <p className={clsx('text-2xl font-extrabold', tone.text)}>{formatWholeMoney(value)}</p>
      </div>
    </div>
  );
}

const OWING = { text: 'text-red-600 dark:text-red-400', icon: 'bg-red-50 text-red-600 dark:bg-red-900/30 dark:text-red-400' };
const SETTLED = {
  text: 'text-green-600 dark:text-green-400',
  icon: 'bg-green-50 text-green-600 dark:bg-green-900/30 dark:text-green-400',
};

/** "总金额" and "待收款" of the shown orders, in whole units; what is owed is red while there is any. */
export function OrderFiguresPanels({ total, outstanding }: OrderFigures) {
  return (
    <div className="mb-5 grid grid-cols-2 gap-4">
      <FigurePanel icon={Receipt} label="总金额" value={total} />
      <FigurePanel icon={Wallet} label="待收款" value={outstanding} tone={outstanding > 0 ? OWING : SETTLED} />
    </div>
  );
}
