export { applyBrandTheme } from './applyBrandTheme';
export { getSettingsStore } from './settingsStore';
export { ThemeContext, useTheme, type ThemeContextValue } from './ThemeContext';
export { ThemeProvider } from './ThemeProvider';
export { BRAND_THEMES, THEME_MODES, type BrandTheme, type ThemeMode } from './tokens';
