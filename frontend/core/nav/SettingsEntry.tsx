import clsx from 'clsx';
import { Settings } from 'lucide-react';
import { isNavActive } from './isNavActive';
import { SETTINGS_ENTRY } from './navItems';
import { LIT_GRADIENT } from './navItemProps';
import { NavItem } from './NavItem';
import { swallowDrag } from './useNavDrag';

interface SettingsEntryProps {
  current: string;
  iconOnly: boolean;
  isDark: boolean;
  onClick: () => void;
}

/** The settings entry of the footer: draggable like the others, but it takes no drops and starts no reorder. */
export function SettingsEntry({ current, iconOnly, isDark, onClick }: SettingsEntryProps) {
  if (!iconOnly) {
    return (
      <NavItem id={SETTINGS_ENTRY.id} label={SETTINGS_ENTRY.label} current={current} onClick={onClick}
        onDragOver={swallowDrag} onDrop={swallowDrag} isDark={isDark} />
    );
  }
  const lit = isNavActive(current, SETTINGS_ENTRY.id);
  return (
    <button
      type="button"
      draggable
      title={SETTINGS_ENTRY.label}
      aria-label={SETTINGS_ENTRY.label}
      aria-current={lit ? 'page' : undefined}
      onClick={onClick}
      onDragOver={swallowDrag}
      onDrop={swallowDrag}
      style={lit && !isDark ? LIT_GRADIENT : undefined}
      className={clsx(
        'mx-auto flex h-10 w-10 items-center justify-center rounded-2xl transition-all',
        lit
          ? clsx('text-white shadow-md', isDark && 'bg-white/20')
          : isDark
            ? 'text-white/70 hover:bg-white/10'
            : 'text-[#64748b] hover:bg-[#f1f5f9]',
      )}
    >
      <Settings size={18} />
    </button>
  );
}
