select a.x from A a
left join CLIENTES c
  on c.id = a.cli
  and c.ativo = 'S'
where a.x = 1
order by 1