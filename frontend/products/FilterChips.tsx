import clsx from 'clsx';

export interface ChipOption {
  value: string;
  label: string;
}

interface FilterChipsProps {
  options: readonly ChipOption[];
  selected: string;
  onSelect: (value: string) => void;
  label: string;
}

/** A row of filter chips that scrolls sideways; the selected chip is drawn in the brand colour. */
export function FilterChips({ options, selected, onSelect, label }: FilterChipsProps) {
  return (
    <div role="group" aria-label={label} className="scrollbar-hide flex gap-1.5 overflow-x-auto">
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          aria-pressed={selected === option.value}
          onClick={() => onSelect(option.value)}
          className={clsx(
            'shrink-0 whitespace-nowrap rounded-xl px-3 py-1.5 text-xs font-bold transition-colors',
            selected === option.value
              ? 'bg-teal-500 text-white shadow-[0_0_20px_var(--brand-glow)]'
              : 'bg-white/70 text-slate-500 hover:text-teal-600 dark:bg-slate-800/60 dark:text-slate-300',
          )}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}
