import { createContext, useContext } from 'react';
import type { BrandTheme, ThemeMode } from './tokens';

export interface ThemeContextValue {
  mode: ThemeMode;
  brand: BrandTheme;
  isDark: boolean;
  setMode: (mode: ThemeMode) => void;
  setBrand: (brand: BrandTheme) => void;
}

export const ThemeContext = createContext<ThemeContextValue>({
  mode: 'light',
  brand: 'teal',
  isDark: false,
  setMode: () => {},
  setBrand: () => {},
});

export function useTheme(): ThemeContextValue {
  return useContext(ThemeContext);
}
