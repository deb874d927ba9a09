import { useState } from 'react';
import clsx from 'clsx';
import { Package } from 'lucide-react';
import { getImageUrl } from '../../core/api/images';

/** A square picture of an image key; a package icon without one, nothing once it fails to load. */
export function Thumb({ imageKey, size, alt = '', className }: { imageKey: unknown; size: number; alt?: string; className?: string }) {
  const [failed, setFailed] = useState(false);
  const url = getImageUrl(typeof imageKey === 'string' ? imageKey : null);
  return (
    <div
      className={clsx('flex shrink-0 items-center justify-center overflow-hidden rounded-xl bg-slate-100 text-slate-400 dark:bg-slate-800', className)}
      style={{ width: size, height: size }}
    >
      {url ? (
        !failed && <img src={url} alt={alt} className="h-full w-full object-cover" onError={() => setFailed(true)} />
      ) : (
        <Package size={Math.round(size / 2)} />
      )}
    </div>
  );
}
