import clsx from 'clsx';
import { isNavActive } from './isNavActive';
import { NavBadge } from './NavBadge';
import { navIcon } from './navItems';
import { dragRing, LIT_GRADIENT, type NavItemProps } from './navItemProps';

/** An entry of the icon-only layout: a 40 px square, the label as tooltip. */
export function NavItemIconOnly(props: NavItemProps) {
  const { id, label, current, onClick, badge, isDragOver, onDragStart, onDragOver, onDrop, isDark } = props;
  const lit = isNavActive(current, id);
  const Icon = navIcon(id);
  return (
    <button
      type="button"
      draggable
      data-nav-id={id}
      title={label}
      aria-label={label}
      aria-current={lit ? 'page' : undefined}
      onClick={onClick}
      onDragStart={onDragStart}
      onDragOver={onDragOver}
      onDrop={onDrop}
      style={lit && !isDark ? LIT_GRADIENT : undefined}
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
