import clsx from 'clsx';
import { isNavActive } from './isNavActive';
import { NavBadge } from './NavBadge';
import { navIcon } from './navItems';
import { dragRing, navButtonAttributes, type NavItemProps } from './navItemProps';

/** An entry of the compact layout: smaller, no grip, no dot. */
export function NavItemCompact(props: NavItemProps) {
  const { id, label, current, badge, isDragOver, isDark } = props;
  const lit = isNavActive(current, id);
  const Icon = navIcon(id);
  return (
    <button
      {...navButtonAttributes(props, lit)}
      className={clsx(
        'relative flex w-full items-center gap-2.5 rounded-xl px-3 py-2 text-left text-xs font-bold transition-all duration-200',
        lit
          ? clsx('text-white shadow-sm', isDark && 'bg-white/[.18]')
          : isDark
            ? 'text-white/75 hover:bg-white/10'
            : 'text-[#475569] hover:bg-[#f1f5f9]',
        dragRing(isDragOver, isDark),
      )}
    >
      <span className="relative flex shrink-0">
        <Icon
          size={15}
          strokeWidth={lit ? 2.5 : 2}
          className={lit ? 'text-white' : isDark ? 'text-white/70' : 'text-[#64748b]'}
        />
        <NavBadge count={badge} cap={9} small />
      </span>
      <span className="min-w-0 flex-1 truncate">{label}</span>
    </button>
  );
}
