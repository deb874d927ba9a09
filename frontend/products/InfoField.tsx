interface InfoFieldProps {
  label: string;
  value: string | number | null | undefined;
}

/** A label over a value; nothing at all when the value is empty (missing, empty text or 0). */
export function InfoField({ label, value }: InfoFieldProps) {
  if (value === null || value === undefined || value === '' || value === 0) return null;
  return (
    <div className="rounded-2xl bg-slate-50 px-4 py-3 dark:bg-slate-800/50">
      <p className="label-tag">{label}</p>
      <p className="mt-1 break-words text-sm font-semibold text-slate-800 dark:text-slate-100">{value}</p>
    </div>
  );
}
