export type ThemeMode = 'light' | 'dark' | 'system';

export type BrandTheme = 'teal' | 'violet' | 'blue' | 'orange' | 'pink' | 'green' | 'red' | 'yellow';

export interface BrandChoice {
  value: BrandTheme;
  label: string;
  /** The two colours of the brand's gradient, for the swatches of the settings page. */
  swatch: [string, string];
}

// Mirrors the brand rules of index.css; the style sheet is what colours the
// page, this table only draws the choices.
export const BRAND_THEMES: readonly BrandChoice[] = [
  { value: 'teal', label: '青碧', swatch: ['#14b8a6', '#0d9488'] },
  { value: 'violet', label: '紫罗兰', swatch: ['#a18cd1', '#7c3aed'] },
  { value: 'blue', label: '天空蓝', swatch: ['#38bdf8', '#3b82f6'] },
  { value: 'orange', label: '活力橙', swatch: ['#f97316', '#f59e0b'] },
  { value: 'pink', label: '樱花粉', swatch: ['#ec4899', '#f472b6'] },
  { value: 'green', label: '森林绿', swatch: ['#059669', '#22c55e'] },
  { value: 'red', label: '中国红', swatch: ['#dc2626', '#f87171'] },
  { value: 'yellow', label: '麦穗金', swatch: ['#ffc107', '#eab308'] },
];

export const THEME_MODES: readonly { value: ThemeMode; label: string }[] = [
  { value: 'light', label: '浅色' },
  { value: 'dark', label: '深色' },
  { value: 'system', label: '跟随系统' },
];

export const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)';
