import { useState } from 'react';
import { apiClient } from '../core/api/client';
import type { Customer } from '../core/api/types';
import { LocalDb } from '../core/db/localDb';
import { useAppStore } from '../core/state/appStore';
import { PageHeader } from '../core/ui/PageHeader';
import { toast } from '../core/ui/toast';
import { CustomerForm } from './CustomerForm';
import { CustomerNotFound } from './CustomerNotFound';
import { customerBody, draftOf, errorText, type CustomerDraft } from './customerFields';

function EditForm({ customer }: { customer: Customer }) {
  const navigateTo = useAppStore((s) => s.navigateTo);
  const [draft, setDraft] = useState<CustomerDraft>(() => draftOf(customer));
  const [saving, setSaving] = useState(false);
  const back = () => navigateTo('customer-detail', { id: customer.id });

  const save = async () => {
    if (!draft.name.trim()) {
      toast('请输入客户姓名', 'info');
      return;
    }
    setSaving(true);
    try {
      const body = customerBody(draft);
      const answer = await apiClient.updateCustomer<Partial<Customer>>(customer.id, body);
      // Cleared fields are not sent, so they are cleared here by hand.
      const updated: Customer = {
        ...customer,
        phone: undefined,
        address: undefined,
        region: undefined,
        notes: undefined,
        ...body,
        ...(answer && typeof answer === 'object' ? answer : {}),
        id: customer.id,
      };
      await LocalDb.upsertCustomer(updated);
      const { customers, setCustomers } = useAppStore.getState();
      setCustomers(customers.map((c) => (c.id === customer.id ? updated : c)));
      toast('客户信息已保存', 'success');
      back();
    } catch (error) {
      toast(`保存失败：${errorText(error)}`, 'error');
      setSaving(false);
    }
  };

  return (
    <div className="page-container">
      <PageHeader title="编辑客户" subtitle="EDIT CUSTOMER" onBack={back} />
      <CustomerForm draft={draft} onChange={setDraft} onSubmit={() => void save()} onCancel={back}
        saving={saving} submitLabel="保存修改" />
    </div>
  );
}

export function CustomerEditPage() {
  const id = useAppStore((s) => s.navParams.id);
  const customer = useAppStore((s) => s.customers.find((c) => c.id === id));
  const navigateTo = useAppStore((s) => s.navigateTo);
  if (!customer) return <CustomerNotFound onBack={() => navigateTo('customers')} />;
  return <EditForm key={customer.id} customer={customer} />;
}
