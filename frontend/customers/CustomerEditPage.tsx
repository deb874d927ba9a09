import { useState } from 'react';
import type { Customer } from '../core/api/types';
import { failureToast } from '../core/format/failure';
import { useAppStore } from '../core/state/appStore';
import { customerWrites } from '../core/state/records';
import { useCustomer } from '../core/state/selectors';
import { PageHeader } from '../core/ui/PageHeader';
import { toast } from '../core/ui/toast';
import { CustomerForm } from './CustomerForm';
import { CustomerNotFound } from './CustomerNotFound';
import { customerUpdateBody, draftOf, regionChoices, type CustomerDraft } from './customerFields';

function EditForm({ customer }: { customer: Customer }) {
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [draft, setDraft] = useState<CustomerDraft>(() => draftOf(customer));
  const [saving, setSaving] = useState(false);
  // Taken from the customer as opened, so the stored region stays offered after another is picked.
  const [regions] = useState(() => regionChoices(customer.region));
  const back = () => navigateTo('customer-detail', { id: customer.id });

  const save = async () => {
    if (!draft.name.trim()) {
      toast('请输入客户姓名', 'info');
      return;
    }
    setSaving(true);
    try {
      await customerWrites.update(customer.id, customerUpdateBody(draft));
    } catch (error) {
      toast(failureToast('保存', error), 'error');
      setSaving(false);
      return;
    }
    toast('客户信息已保存', 'success');
    back();
  };

  return (
    <div className="page-container">
      <PageHeader title="编辑客户" subtitle="EDIT CUSTOMER" onBack={back} />
      <CustomerForm draft={draft} onChange={setDraft} onSubmit={() => void save()} onCancel={back}
        saving={saving} submitLabel="保存修改" regions={regions} />
    </div>
  );
}

export function CustomerEditPage() {
  const id = useAppStore((s) => s.navParams.id);
  const customer = useCustomer(id);
  const navigateTo = useAppStore((s) => s.navigateTo);
  if (!customer) return <CustomerNotFound onBack={() => navigateTo('customers')} />;
  return <EditForm key={customer.id} customer={customer} />;
}
