import type { FormEvent } from 'react';
import { MapPin, NotebookPen, Phone, User } from 'lucide-react';
import clsx from 'clsx';
import { GlassCard } from '../core/ui/GlassCard';
import { CUSTOMER_REGIONS, type CustomerDraft } from './customerFields';

interface CustomerFormProps {
  draft: CustomerDraft;
  onChange: (draft: CustomerDraft) => void;
  onSubmit: () => void;
  onCancel: () => void;
  saving: boolean;
  submitLabel: string;
  /** The region buttons; the five by default. */
  regions?: readonly string[];
}

function Label({ icon: Icon, text }: { icon: typeof User; text: string }) {
  return (
    <span className="label-tag mb-2 flex items-center gap-1.5">
      <Icon size={12} />
      {text}
    </span>
  );
}

export function CustomerForm({ draft, onChange, onSubmit, onCancel, saving, submitLabel, regions = CUSTOMER_REGIONS }: CustomerFormProps) {
  const set = (key: keyof CustomerDraft) => (value: string) => onChange({ ...draft, [key]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form onSubmit={submit} className="mx-auto flex max-w-2xl flex-col gap-5">
      <GlassCard padding="lg" className="grid grid-cols-1 gap-5 md:grid-cols-2">
        <label className="block">
          <Label icon={User} text="客户姓名 *" />
          <input className="input-field" value={draft.name} placeholder="请输入客户姓名" autoFocus
            onChange={(e) => set('name')(e.target.value)} />
        </label>
        <label className="block">
          <Label icon={Phone} text="联系电话" />
          <input className="input-field" type="tel" value={draft.phone} placeholder="手机或座机号码"
            onChange={(e) => set('phone')(e.target.value)} />
        </label>
        <label className="block md:col-span-2">
          <Label icon={MapPin} text="地址" />
          <input className="input-field" value={draft.address} placeholder="送货地址"
            onChange={(e) => set('address')(e.target.value)} />
        </label>
        <div className="md:col-span-2">
          <Label icon={MapPin} text="所在区域" />
          <div className="flex flex-wrap gap-2">
            {regions.map((region) => (
              <button
                key={region}
                type="button"
                aria-pressed={draft.region === region}
                onClick={() => set('region')(draft.region === region ? '' : region)}
                className={clsx(
                  'rounded-xl border px-4 py-2 text-sm font-semibold transition-all',
                  draft.region === region
                    ? 'border-teal-500 bg-teal-500 text-white shadow-[0_0_20px_var(--brand-glow)]'
                    : 'border-slate-200 bg-white text-slate-600 hover:border-teal-300 dark:border-slate-700 dark:bg-slate-800/50 dark:text-slate-300',
                )}
              >
                {region}
              </button>
            ))}
          </div>
        </div>
        <label className="block md:col-span-2">
          <Label icon={NotebookPen} text="备注" />
          <textarea className="input-field min-h-24 resize-y" value={draft.notes} placeholder="种植作物、常购商品等"
            onChange={(e) => set('notes')(e.target.value)} />
        </label>
      </GlassCard>
      <div className="flex justify-end gap-3">
        <button type="button" className="btn-ghost" onClick={onCancel} disabled={saving}>
          取消
        </button>
        <button type="submit" className="btn-primary" disabled={saving}>
          {saving ? '保存中...' : submitLabel}
        </button>
      </div>
    </form>
  );
}
