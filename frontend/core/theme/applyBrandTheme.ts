import type { BrandTheme } from './tokens';

/** Teal is the style sheet's root rule, so it is the absence of the attribute. */
export function applyBrandTheme(brand: BrandTheme | string): void {
  const root = document.documentElement;
  if (brand === 'teal') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', brand);
}
