import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { applyBrandTheme } from './applyBrandTheme';
import { getSettingsStore } from './settingsStore';
import { ThemeContext } from './ThemeContext';
import { DARK_SCHEME_QUERY, type BrandTheme, type ThemeMode } from './tokens';

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(DARK_SCHEME_QUERY).matches;
}

async function remember(key: string, value: string): Promise<void> {
  try {
    const store = await getSettingsStore();
    await store.set(key, value);
    await store.save();
  } catch {
    // Not remembered, but still in force for this run.
  }
}

export function ThemeProvider({ children }: { children?: ReactNode }) {
  const [mode, setModeState] = useState<ThemeMode>('light');
  const [brand, setBrandState] = useState<BrandTheme>('teal');
  const [systemDark, setSystemDark] = useState(systemPrefersDark);

  useEffect(() => {
    document.documentElement.classList.remove('dark');
    let cancelled = false;
    (async () => {
      try {
        const store = await getSettingsStore();
        const storedMode = await store.get<string>('theme_mode');
        const storedBrand = await store.get<string>('brand_theme');
        if (cancelled) return;
        // Stored values are taken as they are; an unknown mode counts as light
        // and an unknown brand matches no brand rule, so teal applies.
        if (storedMode) setModeState(storedMode as ThemeMode);
        if (storedBrand) {
          setBrandState(storedBrand as BrandTheme);
          applyBrandTheme(storedBrand);
        }
      } catch {
        // Light and teal stay.
      }
    })();
    return () => {
      cancelled = true;
    };
  }, []);

  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(DARK_SCHEME_QUERY);
    const onChange = (event: MediaQueryListEvent) => setSystemDark(event.matches);
    setSystemDark(query.matches);
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);

  const isDark = mode === 'dark' || (mode === 'system' && systemDark);

  useEffect(() => {
    document.documentElement.classList.toggle('dark', isDark);
  }, [isDark]);

  const setMode = useCallback((next: ThemeMode) => {
    setModeState(next);
    void remember('theme_mode', next);
  }, []);

  const setBrand = useCallback((next: BrandTheme) => {
    setBrandState(next);
    applyBrandTheme(next);
    void remember('brand_theme', next);
  }, []);

  const value = useMemo(
    () => ({ mode, brand, isDark, setMode, setBrand }),
    [mode, brand, isDark, setMode, setBrand],
  );
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}
