import { useState } from 'react';
import { apiClient, getImageUrl } from '../core/api/client';
import type { Product } from '../core/api/types';
import { failureToast } from '../core/format/failure';
import { useAppStore } from '../core/state/appStore';
import { productWrites } from '../core/state/records';
import { productById } from '../core/state/selectors';
import { toast } from '../core/ui/toast';
import { draftOfProduct, editRecord } from './productDraft';
import { ProductFormFrame } from './ProductFormFrame';
import { ProductNotFound } from './ProductNotFound';
import type { Picture } from './usePicture';
import { useProductForm } from './useProductForm';

/**
 * The picture key a save sends: a chosen file's new key, nothing ("") when
 * the user removed the picture and chose none, else the stored key unchanged.
 */
export async function pictureKeyToSave(product: Product, picture: Picture): Promise<string | null> {
  if (picture.file) return apiClient.uploadProductImage(product.id, picture.file);
  return picture.removed ? '' : product.image_url;
}

function EditForm({ product }: { product: Product }) {
  const navigateTo = useAppStore((s) => s.navigateTo);
  const form = useProductForm(() => draftOfProduct(product), getImageUrl(product.image_url));
  const toDetail = () => navigateTo('product-detail', { id: product.id });

  const save = () =>
    form.save(
      async () => {
        const key = await pictureKeyToSave(product, form.picture);
        await productWrites.update(product.id, editRecord(form.draft, key));
        toDetail();
      },
      (error) => {
        console.error('更新商品失败:', error);
        toast(failureToast('保存', error), 'error');
      },
    );

  return (
    <ProductFormFrame
      form={form}
      title="编辑商品"
      subtitle={product.name}
      onBack={toDetail}
      onSave={() => void save()}
      pictureText="点击更换图片"
      stockLabel="当前库存"
      placeholders={false}
    />
  );
}

export function ProductEditPage() {
  const id = useAppStore((s) => s.navParams.id);
  const navigateTo = useAppStore((s) => s.navigateTo);
  // The form reads the product once, at entry: a later pull does not refill what the user is editing.
  const [product] = useState(() => productById(id));
  if (!product) return <ProductNotFound backLabel="返回" onBack={() => navigateTo('products')} />;
  return <EditForm product={product} />;
}
