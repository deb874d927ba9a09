import { failureToast } from '../core/format/failure';
import { useAppStore } from '../core/state/appStore';
import { productWrites } from '../core/state/records';
import { toast } from '../core/ui/toast';
import { addRecord, EMPTY_DRAFT } from './productDraft';
import { ProductFormFrame } from './ProductFormFrame';
import { createWithPicture } from './productSaves';
import { useProductForm } from './useProductForm';

export function ProductAddPage() {
  const navigateTo = useAppStore((s) => s.navigateTo);
  const form = useProductForm(() => EMPTY_DRAFT);

  const save = () =>
    form.save(
      async () => {
        const file = form.picture.file;
        await productWrites.create(addRecord(form.draft), (record) => createWithPicture(record, file));
        navigateTo('products');
      },
      (error) => toast(failureToast('保存', error), 'error'),
    );

  return (
    <ProductFormFrame
      form={form}
      title="新增商品"
      subtitle="ADD PRODUCT"
      onBack={() => navigateTo('products')}
      onSave={() => void save()}
      pictureText="点击上传图片"
      pictureHint="支持 JPG、PNG"
      stockLabel="初始库存"
      placeholders
    />
  );
}
