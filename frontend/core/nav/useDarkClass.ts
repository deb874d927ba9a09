import { useEffect, useState } from 'react';

const hasDark = () => document.documentElement.classList.contains('dark');

/** Follows the "dark" class itself, so the column never lags behind the appearance provider. */
export function useDarkClass(): boolean {
  const [dark, setDark] = useState(hasDark);
  useEffect(() => {
    const observer = new MutationObserver(() => setDark(hasDark()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] });
    setDark(hasDark());
    return () => observer.disconnect();
  }, []);
  return dark;
}
