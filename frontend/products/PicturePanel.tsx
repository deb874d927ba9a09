import { useRef } from 'react';
import { Sparkles, Upload, X } from 'lucide-react';
import { GlassCard } from '../core/ui/GlassCard';
import type { Picture } from './usePicture';

interface PicturePanelProps {
  picture: Picture;
  onChoose: (file: File) => void;
  onRemove: () => void;
  /** What the empty area says: "点击上传图片" or "点击更换图片". */
  emptyText: string;
  hint?: string;
  recognising: boolean;
  onRecognise: () => void;
}

/**
 * The forms' picture: a dashed area that opens the system's file chooser for
 * images, the preview with its removal button, and the recognition button
 * under it while a preview is shown.
 */
export function PicturePanel({ picture, onChoose, onRemove, emptyText, hint, recognising, onRecognise }: PicturePanelProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <GlassCard padding="lg" className="flex flex-col gap-4">
      <h2 className="section-title">商品图片</h2>
      <input
        ref={input}
        type="file"
        accept="image/*"
        className="hidden"
        data-testid="picture-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          // Cleared so that choosing the same file again is a change too.
          event.target.value = '';
          if (file) onChoose(file);
        }}
      />
      <div
        role="button"
        tabIndex={0}
        aria-label="选择商品图片"
        data-testid="picture-area"
        onClick={() => input.current?.click()}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            input.current?.click();
          }
        }}
        className="relative flex aspect-square cursor-pointer items-center justify-center overflow-hidden rounded-3xl border-2 border-dashed border-slate-200 bg-slate-50/60 transition-colors hover:border-teal-400 dark:border-slate-700 dark:bg-slate-800/40"
      >
        {picture.preview ? (
          <>
            <img src={picture.preview} alt="商品图片预览" className="h-full w-full object-contain" />
            <button
              type="button"
              aria-label="移除图片"
              onClick={(event) => {
                event.stopPropagation();
                onRemove();
              }}
              className="absolute right-3 top-3 flex h-8 w-8 items-center justify-center rounded-full bg-red-500 text-white shadow-lg transition-colors hover:bg-red-600"
            >
              <X size={16} />
            </button>
          </>
        ) : (
          <div className="flex flex-col items-center gap-2 text-slate-400">
            <Upload size={32} aria-hidden />
            <p className="text-sm font-semibold text-slate-500 dark:text-slate-300">{emptyText}</p>
            {hint && <p className="text-xs">{hint}</p>}
          </div>
        )}
      </div>
      {picture.preview && (
        <button
          type="button"
          className="btn-secondary flex items-center justify-center gap-2"
          disabled={recognising}
          onClick={onRecognise}
        >
          <Sparkles size={16} />
          {recognising ? 'AI 识别中...' : 'AI 识别商品信息'}
        </button>
      )}
    </GlassCard>
  );
}
