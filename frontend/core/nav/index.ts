export { isNavActive } from './isNavActive';
export { countLowStock, isLowStock, type StockFigures } from './lowStock';
export { NAV_GROUP_LABELS, NAV_ICONS, NAV_ITEMS, type NavEntry, type NavGroup, type NavLayout } from './navItems';
export { NAV_PREFS_KEY, useNavPrefs, type NavPrefsState } from './navPrefs';
export { Sidebar } from './Sidebar';
export { useDarkClass } from './useDarkClass';
