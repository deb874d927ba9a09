import clsx from 'clsx';

interface FilterChipsProps<V extends string> {
  label: string;
  chips: readonly { value: V; label: string }[];
  value: V;
  onChange: (value: V) => void;
}

/** One row of chips of which exactly one is chosen (filled). */
export function FilterChips<V extends string>({ label, chips, value, onChange }: FilterChipsProps<V>) {
  return (
    <div role="radiogroup" aria-label={label} className="flex flex-wrap items-center gap-1.5">
      <span className="label-tag mr-1">{label}</span>
      {chips.map((chip) => (
        <button
          key={chip.value}
          type="button"
          role="radio"
          aria-checked={chip.value === value}
          onClick={() => onChange(chip.value)}
          className={clsx(
            'rounded-xl px-3 py-1.5 text-xs font-bold transition-colors',
            chip.value === value
              ? 'bg-teal-500 text-white'
              : 'bg-white/70 text-slate-500 hover:text-teal-600 dark:bg-slate-800/60 dark:text-slate-300',
          )}
        >
          {chip.label}
        </button>
      ))}
    </div>
  );
}
