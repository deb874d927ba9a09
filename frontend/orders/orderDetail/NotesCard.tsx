import { useState } from 'react';
import { MessageSquare, X } from 'lucide-react';
import { GlassCard } from '../../core/ui/GlassCard';

interface NotesCardProps {
  notes: string;
  /** Resolves true once the service has taken the text. */
  onSave: (text: string) => Promise<boolean>;
}

export function NotesCard({ notes, onSave }: NotesCardProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);
  const save = async () => {
    setSaving(true);
    const saved = await onSave(text);
    setSaving(false);
    if (saved) setEditing(false);
  };
  return (
    <GlassCard>
      <div className="mb-2 flex items-center justify-between">
        <h2 className="section-title flex items-center gap-2"><MessageSquare size={16} />订单备注</h2>
        {!editing && (
          <button type="button" className="text-sm font-semibold text-teal-600" onClick={() => { setText(notes); setEditing(true); }}>
            {notes ? '编辑' : '+ 添加备注'}
          </button>
        )}
      </div>
      {editing ? (
        <div className="flex flex-col gap-2">
          <textarea className="input-field" rows={3} autoFocus placeholder="输入备注内容..." value={text}
            onChange={(e) => setText(e.target.value)} />
          <div className="flex justify-end gap-2">
            <button type="button" className="btn-primary" disabled={saving} onClick={() => void save()}>
              {saving ? '保存中' : '保存'}
            </button>
            <button type="button" aria-label="取消编辑" className="btn-ghost" onClick={() => { setEditing(false); setText(notes); }}>
              <X size={16} />
            </button>
          </div>
        </div>
      ) : notes ? (
        <p className="whitespace-pre-line text-sm text-slate-700 dark:text-slate-200" data-testid="order-notes">{notes}</p>
      ) : (
        <p className="text-sm italic text-slate-400">(无备注，点击添加)</p>
      )}
    </GlassCard>
  );
}
