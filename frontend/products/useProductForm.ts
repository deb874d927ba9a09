import { useState } from 'react';
import { toast } from '../core/ui/toast';
import { mergeRecognition, savedName, type ProductDraft } from './productDraft';
import { usePicture } from './usePicture';
import { useRecognition } from './useRecognition';

/**
 * What both product forms hold while open: the fields, the picture, the
 * recognition that fills the fields, and the saving flag around a save.
 */
export function useProductForm(initial: () => ProductDraft, storedPreview = '') {
  const [draft, setDraft] = useState(initial);
  const [saving, setSaving] = useState(false);
  const { picture, choose, remove } = usePicture(storedPreview);
  const { recognising, recognise } = useRecognition(picture.base64, (answer) =>
    setDraft((now) => mergeRecognition(now, answer)),
  );

  /** Refuses a form without a name; otherwise runs the save with the flag up, a failure going to `failed`. */
  const save = async (run: () => Promise<void>, failed: (error: unknown) => void) => {
    if (!savedName(draft)) {
      toast('请输入商品名称', 'info');
      return;
    }
    setSaving(true);
    try {
      await run();
    } catch (error) {
      failed(error);
    } finally {
      setSaving(false);
    }
  };

  return {
    draft,
    setDraft,
    saving,
    picture,
    save,
    pictureControls: { picture, onChoose: (file: File) => void choose(file), onRemove: remove, recognising, onRecognise: recognise },
  };
}

export type ProductForm = ReturnType<typeof useProductForm>;
