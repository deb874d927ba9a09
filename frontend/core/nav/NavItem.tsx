import clsx from 'clsx';
import { GripVertical } from 'lucide-react';
import { isNavActive } from './isNavActive';
import { NavBadge } from './NavBadge';
import { navIcon } from './navItems';
import { dragRing, navButtonAttributes, type NavItemProps } from './navItemProps';

/** An entry of the wide layout. */
export function NavItem(props: NavItemProps) {
  const { id, label, current, badge, isDragOver, isDark } = props;
  const lit = isNavActive(current, id);
  const Icon = navIcon(id);
  return (
    <button
      {...navButtonAttributes(props, lit)}
      // Colours and shadow fade; the weight does not, since every step of a fading weight lays out the column anew.
      className={clsx(
        'group relative flex w-full items-center gap-3 rounded-2xl py-2.5 pl-5 pr-3 text-left text-sm transition duration-200',
        lit
          ? clsx('font-bold text-white shadow-md', isDark && 'bg-white/[.18] backdrop-blur-[8px]')
          : clsx('font-medium', isDark ? 'text-white/75 hover:bg-white/10' : 'text-[#475569] hover:bg-[#f1f5f9]'),
        dragRing(isDragOver, isDark),
      )}
    >
      <GripVertical
        size={12}
        className={clsx(
          'absolute left-1 top-1/2 -translate-y-1/2 opacity-0 transition-opacity group-hover:opacity-60',
          lit || isDark ? 'text-white' : 'text-slate-400',
        )}
      />
      <span className="relative flex shrink-0">
        <Icon
          size={18}
          strokeWidth={lit ? 2.5 : 2}
          className={lit ? 'text-white' : isDark ? 'text-white/70' : 'text-[#64748b]'}
        />
        <NavBadge count={badge} cap={99} />
      </span>
      <span className="min-w-0 flex-1 truncate">{label}</span>
      {lit && <span className="h-1.5 w-1.5 shrink-0 rounded-full bg-white" />}
    </button>
  );
}
