import clsx from 'clsx';
import { isNavActive } from './isNavActive';
import { NavBadge } from './NavBadge';
import { navIcon } from './navItems';
import { dragRing, navButtonAttributes, type NavItemProps } from './navItemProps';

/** An entry of the icon-only layout: a 40 px square, the label as tooltip. */
export function NavItemIconOnly(props: NavItemProps) {
  const { id, label, current, badge, isDragOver, isDark } = props;
  const lit = isNavActive(current, id);
  const Icon = navIcon(id);
  return (
    <button
      {...navButtonAttributes(props, lit)}
      title={label}
      aria-label={label}
      className={clsx(
        'relative mx-auto flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl transition-all duration-200',
        lit ? clsx('shadow-md', isDark && 'bg-white/20') : isDark ? 'hover:bg-white/10' : 'hover:bg-[#f1f5f9]',
        dragRing(isDragOver, isDark),
      )}
    >
      <Icon
        size={18}
        strokeWidth={lit ? 2.5 : 2}
        className={lit ? 'text-white' : isDark ? 'text-white/70' : 'text-[#64748b]'}
      />
      <NavBadge count={badge} cap={9} small />
    </button>
  );
}
