import clsx from 'clsx';

const BRAND_NAME = 'Sorv农资';
const TILE_GRADIENT = { background: 'linear-gradient(135deg, #60a5fa, #818cf8)' } as const;

export function SidebarBrand({ iconOnly, isDark }: { iconOnly: boolean; isDark: boolean }) {
  return (
    <div className={clsx('flex items-center gap-2 pb-4 pt-5', iconOnly ? 'justify-center' : 'pl-4 pr-2')}>
      <div
        style={TILE_GRADIENT}
        className="flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl text-xl font-black text-white shadow-lg"
      >
        {BRAND_NAME.charAt(0)}
      </div>
      {!iconOnly && (
        <div className="min-w-0">
          <p className={clsx('truncate text-sm font-black', isDark ? 'text-white' : 'text-slate-900')}>
            {BRAND_NAME}
          </p>
          <p
            className={clsx(
              'truncate text-[9px] font-bold uppercase tracking-[0.2em]',
              isDark ? 'text-white/50' : 'text-slate-400',
            )}
          >
            CROPVEL · MERCHANT
          </p>
        </div>
      )}
    </div>
  );
}
