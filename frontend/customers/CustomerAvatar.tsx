import clsx from 'clsx';
import { getImageUrl } from '../core/api/client';
import type { Customer } from '../core/api/types';

export function CustomerAvatar({ customer, large = false }: { customer: Customer; large?: boolean }) {
  const picture = getImageUrl(customer.avatar_url);
  return (
    <div
      className={clsx(
        'flex shrink-0 items-center justify-center overflow-hidden bg-[image:var(--brand-gradient)] font-bold text-white shadow-[0_0_20px_var(--brand-glow)]',
        large ? 'h-16 w-16 rounded-3xl text-2xl' : 'h-11 w-11 rounded-2xl text-base',
      )}
    >
      {picture ? <img src={picture} alt="" className="h-full w-full object-cover" /> : customer.name.charAt(0) || '客'}
    </div>
  );
}
