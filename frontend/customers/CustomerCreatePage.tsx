import { useState } from 'react';
import { apiClient } from '../core/api/client';
import type { Customer } from '../core/api/types';
import { LocalDb } from '../core/db/localDb';
import { useAppStore, type PageId } from '../core/state/appStore';
import { PageHeader } from '../core/ui/PageHeader';
import { toast } from '../core/ui/toast';
import { CustomerForm } from './CustomerForm';
import { customerBody, EMPTY_DRAFT, errorText } from './customerFields';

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
    try {
      // The service's answer is what goes into the cache and the list, unmapped.
      const created = await apiClient.createCustomer<Customer>(customerBody(draft));
      await LocalDb.upsertCustomer(created);
      const { customers, setCustomers } = useAppStore.getState();
      setCustomers([created, ...customers]);
      toast('客户已创建', 'success');
      if (returnTo) navigateTo(returnTo);
      else navigateTo('customer-detail', { id: created.id });
    } catch (error) {
      toast(`创建失败：${errorText(error)}`, 'error');
      setSaving(false);
    }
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
