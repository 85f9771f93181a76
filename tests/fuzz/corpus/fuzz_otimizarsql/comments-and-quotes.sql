select a.x from A a left join C c on c.id = a.cli /* where ) ; */ -- order
where a.t = 'it''s ; )'