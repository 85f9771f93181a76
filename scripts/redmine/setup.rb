# Prepares a fresh Redmine database for the ticket windows' integration
# tests: REST enabled, the statuses, trackers, priorities, custom fields,
# projects and users with the ids the windows use. Prints the admin's key.
# Run with: bundle exec rails runner setup.rb

Setting.rest_api_enabled = '1'
Setting.default_language = 'pt-BR'
Setting.attachment_max_size = 10240 # KB

def with_id(klass, id, attrs)
  obj = klass.find_by(id: id) || klass.new
  obj.id = id
  attrs.each { |k, v| obj.send("#{k}=", v) }
  obj.save!(validate: false)
  obj
end

statuses = { 1 => ['Nova', false], 2 => ['Em andamento', false], 3 => ['Resolvida', false],
             5 => ['Fechada', true], 6 => ['Rejeitada', true], 7 => ['Pendente', false], 8 => ['Pausada', false] }
statuses.each_with_index do |(id, (name, closed)), i|
  with_id(IssueStatus, id, name: name, is_closed: closed, position: i + 1)
end

[[40, 'Ticket Cliente'], [15, 'Suporte'], [8, 'Backlog']].each_with_index do |(id, name), i|
  with_id(Tracker, id, name: name, default_status_id: 1, position: i + 1)
end

[[1, 'Baixa'], [2, 'Normal'], [3, 'Alta']].each_with_index do |(id, name), i|
  with_id(IssuePriority, id, name: name, position: i + 1, is_default: id == 2, active: true)
end

fields = { 4 => 'Chave', 5 => 'Usuario', 6 => 'Email', 7 => 'Sistema' }
fields.each do |id, name|
  f = with_id(IssueCustomField, id, name: name, field_format: 'string', is_for_all: true, is_filter: true,
                                    searchable: true, visible: true, editable: true, position: id)
  f.trackers = Tracker.where(id: [40, 15, 8]).to_a
  f.save!(validate: false)
end

role = Role.find_by(name: 'Desenvolvedor') || Role.new(name: 'Desenvolvedor')
role.permissions = Redmine::AccessControl.permissions.map(&:name)
role.issues_visibility = 'all'
role.assignable = true
role.save!

# every status may follow every other, for every tracker (the tests close
# and reopen tickets; an administrator too is bound by the workflow)
ids = statuses.keys
Tracker.where(id: [40, 15, 8]).each do |t|
  [0, *ids].each do |from|
    ids.each do |to|
      next if from == to
      WorkflowTransition.find_or_create_by!(role_id: role.id, tracker_id: t.id, old_status_id: from, new_status_id: to)
    end
  end
end

def user(id, login, first, last, password)
  u = User.find_by(id: id) || User.new
  u.id = id
  u.login = login
  u.firstname = first
  u.lastname = last
  u.mail = "#{login}@expedora.test"
  u.password = password
  u.password_confirmation = password
  u.status = User::STATUS_ACTIVE
  u.language = 'pt-BR'
  u.save!
  u
end

dev = user(17, 'desenvolvedor', 'Dora', 'Desenvolvedora', 'senha-dev-17')
suporte = user(54, 'suporte', 'Suporte', 'Expedora', 'senha-sup-54')
analista = user(60, 'analista', 'Ana', 'Analista', 'senha-ana-60')
estranho = user(61, 'estranho', 'Estevao', 'Estranho', 'senha-est-61')

def project(id, identifier, name, parent, trackers)
  p = Project.find_by(id: id) || Project.new
  p.id = id
  p.identifier = identifier
  p.name = name
  p.is_public = true
  p.trackers = Tracker.where(id: trackers).to_a
  p.issue_custom_fields = IssueCustomField.where(id: [4, 5, 6, 7]).to_a
  p.enabled_module_names = %w[issue_tracking]
  p.save!
  p.set_parent!(parent) if parent
  p
end

raiz = project(1, 'interno', 'Interno', nil, [8, 15])
suporte_proj = project(83, 'suporte', 'Suporte', raiz, [15, 8])
project(90, 'suporte-fila', 'Fila', suporte_proj, [15, 8])
project(124, 'tickets', 'Tickets de Clientes', nil, [40])

admin = User.find_by_login('admin')
[1, 83, 90, 124].each do |pid|
  [dev, suporte, analista, estranho, admin].each do |u|
    next if Member.exists?(project_id: pid, user_id: u.id)
    Member.create!(project_id: pid, user_id: u.id, role_ids: [role.id])
  end
end

admin.password = 'admin-senha-123'
admin.password_confirmation = 'admin-senha-123'
admin.must_change_passwd = false
admin.save!
puts "KEY=#{admin.api_key}"
[dev, analista, estranho].each { |u| puts "KEY_#{u.login.upcase}=#{u.api_key}" }
