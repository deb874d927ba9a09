import { useState } from 'react';
import { failureToast } from '../core/format/failure';
import { toast } from '../core/ui/toast';
import type { RecognitionAnswer } from './productDraft';
import { recognise } from './productSaves';

/** The recognition button's action: the chosen picture's base64 to the service, the answer to `apply`. */
export function useRecognition(base64: string, apply: (answer: RecognitionAnswer) => void) {
  const [recognising, setRecognising] = useState(false);
  const run = async () => {
    // The edit form shows the stored picture without its content; only a chosen file can be sent.
    if (!base64) {
      toast('请先上传商品图片', 'info');
      return;
    }
    setRecognising(true);
    try {
      apply(await recognise(base64));
    } catch (error) {
      toast(failureToast('AI识别', error), 'error');
    } finally {
      setRecognising(false);
    }
  };
  return { recognising, recognise: () => void run() };
}
