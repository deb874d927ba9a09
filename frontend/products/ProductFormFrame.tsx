import { Save } from 'lucide-react';
import { PageHeader } from '../core/ui/PageHeader';
import { PicturePanel } from './PicturePanel';
import { ProductFields } from './ProductFields';
import type { ProductForm } from './useProductForm';

interface ProductFormFrameProps {
  form: ProductForm;
  title: string;
  subtitle: string;
  onBack: () => void;
  onSave: () => void;
  /** What the empty picture area says, and the hint under it. */
  pictureText: string;
  pictureHint?: string;
  stockLabel: string;
  placeholders: boolean;
}

/** Both forms' page: the header with its save button, the picture beside the panels. */
export function ProductFormFrame({ form, title, subtitle, onBack, onSave, pictureText, pictureHint, stockLabel, placeholders }: ProductFormFrameProps) {
  return (
    <div className="page-container">
      <PageHeader
        title={title}
        subtitle={subtitle}
        onBack={onBack}
        actions={
          <button type="button" className="btn-primary flex items-center gap-1.5" disabled={form.saving} onClick={onSave}>
            <Save size={16} />
            {form.saving ? '保存中...' : '保存'}
          </button>
        }
      />
      <div className="grid grid-cols-1 gap-5 lg:grid-cols-3">
        <div>
          <PicturePanel {...form.pictureControls} emptyText={pictureText} hint={pictureHint} />
        </div>
        <div className="flex flex-col gap-5 lg:col-span-2">
          <ProductFields draft={form.draft} onChange={form.setDraft} stockLabel={stockLabel} placeholders={placeholders} />
        </div>
      </div>
    </div>
  );
}
