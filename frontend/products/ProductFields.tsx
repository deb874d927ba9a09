import { useId, type ReactNode } from 'react';
import clsx from 'clsx';
import { GlassCard } from '../core/ui/GlassCard';
import type { ProductDraft } from './productDraft';
import { CATEGORY_OPTIONS, UNIT_OPTIONS } from './vocabulary';

interface ProductFieldsProps {
  draft: ProductDraft;
  onChange: (next: (draft: ProductDraft) => ProductDraft) => void;
  /** "初始库存" on the add form, "当前库存" on the edit form. */
  stockLabel: string;
  /** The add form shows placeholders; the edit form none. */
  placeholders: boolean;
}

type Key = keyof ProductDraft;

const PLACEHOLDERS: Partial<Record<Key, string>> = {
  name: '请输入商品名称',
  spec: '如：500g/袋',
  brand: '品牌名称',
  barcode: '商品条形码',
  sell_price: '0.00',
  cost_price: '0.00',
  stock: '0',
  stock_alert: '10',
  description: '商品详细描述（可选）',
};

// The label names its control by id: wrapped around a choice list, its name would take in the chosen option.
function Field({ label, control, wide, children }: { label: string; control: string; wide?: boolean; children: ReactNode }) {
  return (
    <div className={clsx(wide && 'sm:col-span-2')}>
      <label htmlFor={control} className="label-tag mb-2 block">
        {label}
      </label>
      {children}
    </div>
  );
}

/** The forms' three panels: basic facts, prices and stock, description. */
export function ProductFields({ draft, onChange, stockLabel, placeholders }: ProductFieldsProps) {
  const ids = useId();
  const idOf = (key: Key) => `${ids}-${key}`;
  const choice = (key: Key) => ({
    id: idOf(key),
    value: draft[key],
    name: key,
    onChange: (event: { target: { value: string } }) => {
      const { value } = event.target;
      onChange((now) => ({ ...now, [key]: value }));
    },
  });
  const bind = (key: Key) => ({ ...choice(key), placeholder: placeholders ? PLACEHOLDERS[key] : undefined });
  // A stored or recognised unit outside the choices stays choosable, so it is kept unless the user picks another.
  const units: readonly string[] = UNIT_OPTIONS.includes(draft.unit as never) ? UNIT_OPTIONS : [...UNIT_OPTIONS, draft.unit];
  return (
    <>
      <GlassCard padding="lg">
        <h2 className="section-title mb-4">基本信息</h2>
        <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
          <Field label="商品名称 *" control={idOf('name')} wide>
            <input className="input-field" {...bind('name')} />
          </Field>
          <Field label="规格" control={idOf('spec')}>
            <input className="input-field" {...bind('spec')} />
          </Field>
          <Field label="单位" control={idOf('unit')}>
            <select className="input-field" {...choice('unit')}>
              {units.map((unit) => (
                <option key={unit} value={unit}>
                  {unit}
                </option>
              ))}
            </select>
          </Field>
          <Field label="品牌" control={idOf('brand')}>
            <input className="input-field" {...bind('brand')} />
          </Field>
          <Field label="分类" control={idOf('category')}>
            <select className="input-field" {...choice('category')}>
              {CATEGORY_OPTIONS.map(({ value, label }) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </Field>
          <Field label="条形码" control={idOf('barcode')} wide>
            <input className="input-field" {...bind('barcode')} />
          </Field>
        </div>
      </GlassCard>
      <GlassCard padding="lg">
        <h2 className="section-title mb-4">价格与库存</h2>
        <div className="grid grid-cols-2 gap-4">
          <Field label="销售价 (元)" control={idOf('sell_price')}>
            <input className="input-field" type="number" step="0.01" min="0" {...bind('sell_price')} />
          </Field>
          <Field label="成本价 (元)" control={idOf('cost_price')}>
            <input className="input-field" type="number" step="0.01" min="0" {...bind('cost_price')} />
          </Field>
          <Field label={stockLabel} control={idOf('stock')}>
            <input className="input-field" type="number" min="0" {...bind('stock')} />
          </Field>
          <Field label="库存预警值" control={idOf('stock_alert')}>
            <input className="input-field" type="number" min="0" {...bind('stock_alert')} />
          </Field>
        </div>
      </GlassCard>
      <GlassCard padding="lg">
        <label htmlFor={idOf('description')} className="section-title mb-4 block">
          商品描述
        </label>
        <textarea className="input-field resize-y" rows={4} {...bind('description')} />
      </GlassCard>
    </>
  );
}
