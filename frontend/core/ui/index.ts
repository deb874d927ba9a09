export { EmptyState, type EmptyStateProps } from './EmptyState';
export { GlassCard, type GlassCardProps } from './GlassCard';
export { PageHeader, type PageHeaderProps } from './PageHeader';
export { PlaceholderPage } from './PlaceholderPage';
export { Spinner, type SpinnerProps } from './Spinner';
export { toast, TOAST_LIFETIME_MS, type ToastType } from './toast';
export { ToastHost } from './ToastHost';
export { matchShortcut, useShortcut, type ShortcutOptions } from './useShortcut';
