import { useState } from 'react';
import { failureToast } from '../core/format/failure';
import { useAppStore, type PageId } from '../core/state/appStore';
import { customerWrites } from '../core/state/records';
import { PageHeader } from '../core/ui/PageHeader';
import { toast } from '../core/ui/toast';
import { CustomerForm } from './CustomerForm';
import { customerBody, EMPTY_DRAFT } from './customerFields';

export function CustomerCreatePage() {
  const returnTo = useAppStore((s) => s.navParams.returnTo) as PageId | undefined;
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [draft, setDraft] = useState(EMPTY_DRAFT);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (!draft.name.trim()) {
      toast('请输入客户姓名', 'info');
      return;
    }
    setSaving(true);
    let created;
    try {
      created = await customerWrites.create(customerBody(draft));
    } catch (error) {
      toast(failureToast('创建', error), 'error');
      setSaving(false);
      return;
    }
    toast('客户已创建', 'success');
    if (returnTo) navigateTo(returnTo);
    else navigateTo('customer-detail', { id: created.id });
  };

  return (
    <div className="page-container">
      <PageHeader title="新增客户" subtitle="NEW CUSTOMER" onBack={() => navigateTo('customers')} />
      <CustomerForm
        draft={draft}
        onChange={setDraft}
        onSubmit={() => void save()}
        onCancel={() => navigateTo(returnTo ?? 'customers')}
        saving={saving}
        submitLabel="保存客户"
      />
    </div>
  );
}
