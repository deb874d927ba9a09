import { useMemo } from 'react';
import clsx from 'clsx';
import { useAuth } from '../auth/AuthContext';
import { useAppStore, type PageId } from '../state/appStore';
import { countLowStock } from './lowStock';
import { NavGroupLabel } from './NavGroupLabel';
import { NavItem } from './NavItem';
import { NavItemCompact } from './NavItemCompact';
import { NavItemIconOnly } from './NavItemIconOnly';
import { NAV_GROUP_LABELS, type NavGroup, type NavLayout } from './navItems';
import { useNavPrefs } from './navPrefs';
import { SettingsEntry } from './SettingsEntry';
import { SidebarBrand } from './SidebarBrand';
import { SyncButton } from './SyncButton';
import { swallowDrag, useNavDrag } from './useNavDrag';
import { useDarkClass } from './useDarkClass';
import { UserCard } from './UserCard';

const WIDTH: Record<NavLayout, string> = { default: 'w-56', compact: 'w-44', 'icon-only': 'w-[68px]' };
const ENTRY = { default: NavItem, compact: NavItemCompact, 'icon-only': NavItemIconOnly } as const;
const GROUPS: NavGroup[] = ['main', 'analytics'];

const DARK_COLUMN = {
  background: 'linear-gradient(160deg, #1e3a5f 0%, #1a2d6b 40%, #2d1b69 75%, #1e1b4b 100%)',
} as const;

export function Sidebar() {
  const currentPage = useAppStore((s) => s.currentPage);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const syncStatus = useAppStore((s) => s.syncStatus);
  const syncFromServer = useAppStore((s) => s.syncFromServer);
  const products = useAppStore((s) => s.products);
  const { user, logout } = useAuth();
  const { layout, navOrder, reorder } = useNavPrefs();
  const isDark = useDarkClass();
  const drag = useNavDrag(reorder);

  const lowStock = useMemo(() => countLowStock(products), [products]);
  const iconOnly = layout === 'icon-only';
  const Entry = ENTRY[layout] ?? NavItem;

  const renderGroup = (group: NavGroup) => (
    <div key={group} className={clsx('flex flex-col', layout === 'default' && 'gap-0.5', iconOnly && 'gap-1')}>
      <NavGroupLabel iconOnly={iconOnly} isDark={isDark}>
        {NAV_GROUP_LABELS[group]}
      </NavGroupLabel>
      {navOrder.map((entry, position) =>
        entry.group !== group ? null : (
          <Entry
            key={entry.id}
            id={entry.id}
            label={entry.label}
            current={currentPage}
            onClick={() => navigateTo(entry.id as PageId)}
            badge={entry.id === 'inventory' ? lowStock : undefined}
            isDragOver={drag.isDragOver(position)}
            onDragStart={drag.start(position)}
            onDragOver={drag.over(position)}
            onDrop={drag.drop(position)}
            onDragEnd={drag.end}
            isDark={isDark}
          />
        ),
      )}
    </div>
  );

  return (
    <aside
      data-layout={layout}
      onDragOver={swallowDrag}
      onDrop={swallowDrag}
      style={isDark ? DARK_COLUMN : undefined}
      className={clsx(
        'relative flex h-full shrink-0 select-none flex-col overflow-hidden transition-[width] duration-300',
        WIDTH[layout] ?? WIDTH.default,
        isDark ? 'text-white' : 'border-r border-[#f1f5f9] bg-white',
      )}
    >
      {isDark && (
        <>
          <div className="pointer-events-none absolute -left-24 -top-24 h-64 w-64 rounded-full bg-[radial-gradient(circle,rgba(96,165,250,.2),transparent_70%)]" />
          <div className="pointer-events-none absolute -bottom-20 -right-20 h-48 w-48 rounded-full bg-[radial-gradient(circle,rgba(167,139,250,.15),transparent_70%)]" />
        </>
      )}
      <div className="relative flex h-full flex-col">
        <SidebarBrand iconOnly={iconOnly} isDark={isDark} />
        <div className={clsx('mx-3 h-px', isDark ? 'bg-white/10' : 'bg-slate-100')} />
        <nav
          className={clsx('scrollbar-hide flex-1 overflow-y-auto py-2', iconOnly ? 'px-2' : 'px-3')}
          onDragOver={swallowDrag}
          onDrop={swallowDrag}
        >
          {GROUPS.map(renderGroup)}
        </nav>
        <div className={clsx('flex flex-col gap-2 border-t p-3', isDark ? 'border-white/10' : 'border-slate-100')}>
          <SettingsEntry
            current={currentPage}
            iconOnly={iconOnly}
            isDark={isDark}
            onClick={() => navigateTo('settings')}
          />
          {!iconOnly && (
            <SyncButton
              isSyncing={syncStatus.is_syncing}
              lastSyncedAt={syncStatus.last_synced_at}
              onSync={() => void syncFromServer()}
              isDark={isDark}
            />
          )}
          <UserCard
            user={user}
            iconOnly={iconOnly}
            isDark={isDark}
            onOpenProfile={() => navigateTo('user-profile')}
            onLogout={() => void logout()}
          />
        </div>
      </div>
    </aside>
  );
}
