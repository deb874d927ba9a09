import clsx from 'clsx';

interface NavBadgeProps {
  count: number | undefined;
  /** Above this the badge reads `${cap}+`. */
  cap: 9 | 99;
  small?: boolean;
}

export function badgeText(count: number, cap: number): string {
  return count > cap ? `${cap}+` : String(count);
}

/** The red count at the icon's top right corner; nothing at all for 0. */
export function NavBadge({ count, cap, small = false }: NavBadgeProps) {
  if (!count || count <= 0) return null;
  return (
    <span
      data-testid="nav-badge"
      className={clsx(
        'absolute flex items-center justify-center rounded-full bg-[#f87171] font-bold leading-none text-white shadow-sm',
        small ? '-right-2 -top-2 h-[14px] min-w-[14px] px-1 text-[8px]' : '-right-2.5 -top-2 h-4 min-w-4 px-1 text-[9px]',
      )}
    >
      {badgeText(count, cap)}
    </span>
  );
}
