import { memo } from 'react';
import clsx from 'clsx';
import { Package } from 'lucide-react';
import { getImageUrl } from '../core/api/images';

interface ProductImageProps {
  imageKey: string | null | undefined;
  /** Size of the package icon drawn when there is no picture. */
  iconSize: number;
  alt: string;
  className?: string;
}

/**
 * A product's picture in a square tile, scaled to fit; a package icon without
 * one. A picture that fails to load is hidden and leaves the tile empty.
 */
function ProductImageView({ imageKey, iconSize, alt, className }: ProductImageProps) {
  const src = getImageUrl(imageKey);
  return (
    <div className={clsx('flex aspect-square shrink-0 items-center justify-center overflow-hidden', className)}>
      {src ? (
        <img
          // Keyed by address: windowed rows reuse their elements for other products, and a hidden
          // broken picture must not hide the next product's.
          key={src}
          src={src}
          alt={alt}
          loading="lazy"
          className="h-full w-full object-contain"
          onError={(event) => {
            event.currentTarget.style.visibility = 'hidden';
          }}
        />
      ) : (
        <Package size={iconSize} className="text-slate-300 dark:text-slate-600" aria-hidden />
      )}
    </div>
  );
}

// A list card drawn for another product keeps its tile when the picture stays: without one, the text
// of the picture is not shown anywhere.
export const ProductImage = memo(
  ProductImageView,
  (a, b) =>
    a.imageKey === b.imageKey &&
    a.iconSize === b.iconSize &&
    a.className === b.className &&
    (a.alt === b.alt || !getImageUrl(a.imageKey)),
);
